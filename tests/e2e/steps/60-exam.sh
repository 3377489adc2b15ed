# The mock exam: login, candidate card, the exam window, submission and the scores.
toolbar 4
wait_window "卫生专业技术资格考试" 10 >/dev/null || fail "the exam login window did not appear"
shot exam-login
xdotool mousemove 689 406 click 1            # 登录考场 (the window fills the screen)
sleep 1.5
shot exam-card
xdotool mousemove 874 669 click 1            # 开始考试
wait_window "人机对话" 20 >/dev/null || fail "the exam window did not appear"
wait_window "提示" 10 >/dev/null || fail "no start message"
for _ in 1 2; do ok_box || true; sleep 0.5; done   # the start messages
sleep 1
xdotool mousemove 40 175 click 1             # option A of the first question
sleep 1
shot exam-window
xdotool mousemove 1208 772 click 1           # 交卷
for _ in 1 2 3; do ok_box || break; done
wait_window "考试成绩" 20 >/dev/null || fail "the score window did not appear"
shot exam-score
xdotool mousemove 638 519 click 1            # 查看试卷答题情况: the review
gone "考试成绩" || fail "the score window stayed open"
sleep 1
shot exam-review
xdotool mousemove 1260 17 click 1            # close the exam window
gone "人机对话" || fail "the exam window stayed open"
toolbar 6                                    # the error book holds the wrong answer
sleep 1
shot error-book
click "$main" 164 210                        # the chapter in the error book
sleep 1.5
shot error-book-chapter
