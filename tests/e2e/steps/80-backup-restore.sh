# Backup from the home panel into the working folder, then restore it.
toolbar 0
cd "$work"
bak=$(open_by_click "$main" 725 230 "数据备份") || fail "the backup window did not appear"
shot backup-window
open_by_click "$bak" 356 100 "role:$SAVE_ROLE" >/dev/null || fail "the save dialog did not appear"
shot backup-dialog
choose_file "$SAVE_ROLE" "$work/e2e-backup.db3" save
click "$bak" 231 160                        # 确定
wait_window "提示" >/dev/null || fail "no message after the backup"
shot backup-done
key_in "提示" Return
gone "提示" || fail "the message stayed open"
[ -s "$work/e2e-backup.db3" ] || fail "the backup file was not written"
"$app_src/../tools/bank/examora-bank" check "$work/e2e-backup.db3" >/dev/null || fail "the backup is not a sound bank"

cp "$work/e2e-backup.db3" "$work/Quillary医药软件数据备份e2e.db3"
res=$(open_by_click "$main" 895 230 "数据还原") || fail "the restore window did not appear"
open_by_click "$res" 354 100 "role:$OPEN_ROLE" >/dev/null || fail "the open dialog did not appear"
choose_file "$OPEN_ROLE" "$work/Quillary医药软件数据备份e2e.db3" open
shot restore-window
click "$res" 229 159                        # 确定
wait_window "提示" >/dev/null || fail "no message after the restore"
shot restore-done
key_in "提示" Return
gone "提示" || fail "the message stayed open"
