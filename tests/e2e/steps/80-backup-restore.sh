# Backup from the home panel into the working folder, then restore it.
tool Img_HomePage rzpnlMain_Home
cd "$work"
open_by_click TFrm_Main Image1 TFrm_data_bak || fail "the backup window did not appear"
shot backup-window
click_widget TFrm_data_bak SpeedButton1
wait_window "role:$SAVE_ROLE" >/dev/null || fail "the save dialog did not appear"
shot backup-dialog
choose_file "$SAVE_ROLE" "$work/e2e-backup.db3" save
click_widget TFrm_data_bak SpeedButton2  # 确定
wait_answer 备份成功！ 60 property TFrmMessageBox lblText text || fail "no message after the backup"
shot backup-done
answer_box 备份成功！
[ -s "$work/e2e-backup.db3" ] || fail "the backup file was not written"
"$app_src/../tools/bank/examora-bank" check "$work/e2e-backup.db3" >/dev/null || fail "the backup is not a sound bank"

cp "$work/e2e-backup.db3" "$work/Quillary医药软件数据备份e2e.db3"
open_by_click TFrm_Main Image12 TFrm_data_huiF || fail "the restore window did not appear"
click_widget TFrm_data_huiF SpeedButton1
wait_window "role:$OPEN_ROLE" >/dev/null || fail "the open dialog did not appear"
choose_file "$OPEN_ROLE" "$work/Quillary医药软件数据备份e2e.db3" open
shot restore-window
click_widget TFrm_data_huiF SpeedButton2  # 确定
wait_answer 成功恢复数据！ 60 property TFrmMessageBox lblText text || fail "no message after the restore"
shot restore-done
answer_box 成功恢复数据！
