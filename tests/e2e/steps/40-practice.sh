# Chapter practice: the first chapter of the first group, an answer, the answer sheet.
tool Img_KaoSTK rzpnlKaoSProblem
shot chapter-list
click_item TFrm_Main CRDBGrid1 第一节 double
shows TFrm_Problem "" 30 || fail "the practice window did not appear"
centre element TFrm_Problem wb1 '#scbt_1' >/dev/null || fail "the practice page did not load"
shot practice-window
click_element TFrm_Problem wb1 'input[name=answer_1][value=B]'  # option B, the right answer
wait_answer right 20 value TFrm_Problem wb1 '#result_1' || fail "the answer was not judged right"
wait_answer 已完成：1题 20 property TFrm_Problem Lbl_Result text || fail "the answer sheet did not count the answer"
shot practice-answered
click_element TFrm_Problem wb1 '#scbt_1'  # 收藏本题
wait_answer 收藏成功 20 property QMessageBox qt_msgbox_label text || fail "no message after collecting"
shot practice-collected
click_widget QMessageBox QPushButton  # its OK
hidden QMessageBox || fail "the message stayed open"
click_widget TFrm_Problem imgClose
hidden TFrm_Problem || fail "the practice window stayed open"
tool Img_MySC rzpnlCommon  # my collections now hold the chapter
click_item TFrm_Main dxDBTreeView3 第一节
centre element TFrm_Main wb2 .wk >/dev/null || fail "the collected question did not show"
shot collections
