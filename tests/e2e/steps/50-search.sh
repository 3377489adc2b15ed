# Search the bank for a term in all three groups; the hits show in the search-hits view.
open_by_click TFrm_Main Img_ProblemSearch TFrm_Problem_Search || fail "the search window did not appear"
click_widget TFrm_Problem_Search Edit1
put_text "$(wait_window 试题查找)" "青霉素"
for box in RadioProblem MultiProblem ReadProblem; do  # 单选题, 多选题, 阅读分析题
  click_widget TFrm_Problem_Search "$box"
  wait_answer true 20 property TFrm_Problem_Search "$box" checked || fail "the box $box was not ticked"
done
shot search-window
click_widget TFrm_Problem_Search Button1  # 查找试题
click_widget TFrm_Problem_Search Button3  # 关闭查找
hidden TFrm_Problem_Search || fail "the search window stayed open"
click_item TFrm_Main dxDBTreeView3 第一节
centre element TFrm_Main wb2 .wk >/dev/null || fail "the search hits did not show"
shot search-hits
