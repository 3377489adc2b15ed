# Search the bank for a term in all three groups; the hits show in the search-hits view.
search=$(open_by_click "$main" $((55 + 111 * 5)) 90 "试题查找") || fail "the search window did not appear"
click "$search" 200 110                      # the text box
put_text "$(wait_window "$search")" "青霉素"
for x in 70 189 299; do click "$search" "$x" 152; done   # 单选题, 多选题, 阅读分析题
shot search-window
click "$search" 260 197                      # 查找试题
sleep 1.5
click "$search" 354 197                      # 关闭查找
gone "试题查找" || fail "the search window stayed open"
sleep 1
click "$main" 164 210
sleep 1.5
shot search-hits
