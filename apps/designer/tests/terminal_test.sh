#!/usr/bin/env bash
# The designer host in a real terminal (tmux): open the about box from the manager's Version
# property, see its links whole and press Enter on its OK button; give the sample form's
# connection the sample store, open the permissions dialog from the manager's verb, see its
# buttons that cannot be pressed yet drawn apart, grant a permission with the keys, close it
# with Esc, and see the form marked modified; make a form policy with a component in the form
# policy's dialog and find it there again through the Policies property.
set -euo pipefail
designer="$1"
sample="$2"
work="$(mktemp -d)"
socket="$work/tmux.sock"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$sample" "$work/documents.form"

screen() { tmux -S "$socket" capture-pane -p -t designer; }
# Waits up to a minute for the screen to show the text.
await() {
  for _ in $(seq 600); do
    if screen | grep -qF -- "$1"; then
      return 0
    fi
    sleep 0.1
  done
  echo "the terminal never showed: $1" >&2
  screen >&2
  return 1
}

tmux -S "$socket" new-session -d -s designer -x 100 -y 40 \
  "cd '$work' && '$designer' documents.form; echo designer ended; sleep 60"
await "designer>"
tmux -S "$socket" send-keys -t designer "dialog SecurityManager1 Version" Enter
await "Varnik IW Security Dialogs 2.4.2.2"
await ">[ OK ]"
await "<https://varnik.example.com/iwsecurity>"
await "<support@varnik.example.com>"
tmux -S "$socket" send-keys -t designer Enter
await "DocumentsForm has no changes"

keys() { tmux -S "$socket" send-keys -t designer "$@"; }
keys "sample-store Store" Enter
await "Store now holds a store with sample users"
keys "verb SecurityManager1 0" Enter
await "+- Permissions"
# Nothing is chosen yet, so no Grant or Revoke can be pressed.
await "[-Grant-] [-Revoke-]"
# The keyboard starts on the users: Down selects the first; two Tabs reach the permissions.
keys Down
await "[alice]"
keys Tab Tab Down
await "[Edit documents]"
# The next control that takes input is the users' Grant, enabled now.
keys Tab
await ">[ Grant ] [-Revoke-]"
keys Enter
await "Granted Edit documents to the user alice."
keys Escape
await "DocumentsForm has changes to save"

# The form policy's verb: the keyboard starts on OK; four Shift-Tabs reach the policy's name.
keys "verb FormPolicy1 0" Enter
await "+- Form Policy"
keys BTab BTab BTab BTab
keys R e v i e w i n g Tab Enter
await "[Reviewing]"
# Six Shift-Tabs back to the components, whose first class is selected: Down, then Add.
keys BTab BTab BTab BTab BTab BTab Down
await "[dsGroupGrants]"
keys Tab Enter
await "    dsGroupGrants"
# Four Tabs reach the name, where Enter presses OK.
keys Tab Tab Tab Tab Enter
keys "save" Enter
await "saved documents.form"
# Twice the form's components push the old drawing off the screen before the policy is reopened.
keys "components" Enter "components" Enter
keys "dialog FormPolicy1 Policies" Enter
await "- Reviewing"
keys Escape
await "DocumentsForm has no changes"
keys "quit" Enter
await "designer ended"
