# The mock exam: login, candidate card, the exam window, submission and the scores.
click_widget TFrm_Main ImgPeopleMachine
shows TFrm_PeopleMachineLogin || fail "the exam login window did not appear"
shot exam-login
click_widget TFrm_PeopleMachineLogin RzBitBtn1  # 登录考场 (the window fills the screen)
shows TFrm_PeopleMachineType || fail "the candidate card did not appear"
shot exam-card
click_widget TFrm_PeopleMachineType SpeedButton2  # 开始考试
answer_box "$(printf '第一部分单选题\r第二部分是多选题\r第三部分是共用题干单选题\r第四部分是案例分析题')"
answer_box 单选题：（每题1个得分点）：以下每道考题有五个备选答案，请选择一个最佳答案
shows TFrm_PeopleMachineMain || fail "the exam window did not appear"
# A wrong answer to the first question, whichever the paper drew: an option outside its right answer.
right=$(answer_of value TFrm_PeopleMachineMain wb1 .Answer)
[ -n "$right" ] && [ "$right" != none ] || fail "the exam page has no answer to its first question"
for wrong in A B C D E; do [[ $right == *"$wrong"* ]] || break; done
click_element TFrm_PeopleMachineMain wb1 "input[value=$wrong]"
wait_answer 1 20 property TFrm_PeopleMachineMain Lbl_Curr_Total text || fail "the answer was not counted"
shot exam-window
click_widget TFrm_PeopleMachineMain btn5  # 交卷
shows TFrm_Knowledge || fail "the score window did not appear"
shot exam-score
click_widget TFrm_Knowledge SpeedButton1  # 查看试卷答题情况: the review
hidden TFrm_Knowledge || fail "the score window stayed open"
centre element TFrm_PeopleMachineMain wb1 .Answer >/dev/null || fail "the review shows no answer"
shot exam-review
click_widget TFrm_PeopleMachineMain img2  # close the exam window
hidden TFrm_PeopleMachineMain || fail "the exam window stayed open"
# The error book holds the wrong answer; the page of the search hits gives way to it.
click_widget TFrm_Main Img_ErrorProblem
wait_answer none 20 element TFrm_Main wb2 .wk || fail "the error book did not replace the search hits"
shot error-book
click_item TFrm_Main dxDBTreeView3 ""  # the chapter of the wrong answer, the first in the error book
centre element TFrm_Main wb2 .wk >/dev/null || fail "the error book's chapter did not show"
shot error-book-chapter
