# Sourced by run-terminal.sh: the login it fills in for the terminal's
# login dialog.
#
# prefill_login <kivdesk_settings> <auto: 0 or 1>
# With XDG_CONFIG_HOME set to the run folder's settings folder. On a run
# folder without a saved login (its first run) it fills in ry0001 / 123456
# with the password remembered, and with auto 1 ticks automatic login as
# well; a login the dialog saved (a changed password, a box unticked) is
# kept as it is, since the stand-in keeps the accounts' passwords in the
# run folder too. Says which; fails when the settings cannot be written.
prefill_login() {
  local tool=$1 auto=$2
  local arguments=(--unless-saved --user ry0001 --password 123456)
  if [ "$auto" -eq 1 ]; then arguments+=(--auto); fi
  "$tool" "${arguments[@]}"
}
