# Chapter practice: the first chapter of the first group, an answer, the answer sheet.
toolbar 1
sleep 1
shot chapter-list
click "$main" 500 194 double                 # the first line of the chapter grid
sleep 3
wait_window "第一节" 15 >/dev/null || fail "the practice window did not appear"
sleep 2
shot practice-window
xdotool mousemove 146 502 click 1            # option B, the right answer: its sheet button turns green
sleep 1.5
shot practice-answered
xdotool mousemove 698 675 click 1            # 收藏本题
sleep 1
shot practice-collected
xdotool mousemove 676 378 click 1            # OK of the plain message "收藏成功"
sleep 0.5
xdotool mousemove 1151 59 click 1            # close the practice window
gone "第一节" || fail "the practice window stayed open"
toolbar 3                                    # my collections now hold the chapter
sleep 1
click "$main" 164 210
sleep 1.5
shot collections
