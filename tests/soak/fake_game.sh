#!/bin/sh
# A stand-in for the game that ends every battle the way FAKE_BATTLE says, so the soak's reading of
# outcomes is checked in milliseconds. Setting up the store always succeeds.
for a in "$@"; do [ "$a" = prefs ] && exit 0; done
case "$FAKE_BATTLE" in
  decided) echo "result: VICTORY after 3.0 s (own 2, enemy 0 alive)"; exit 0 ;;
  undecided) echo "[error] step 8 (report): report: the battle was not decided after 300 s"; exit 1 ;;
  step-error) echo "[error] step 6 (press): no button \"GoButton\" can be pressed (buttons: PopUpSubmit, PopUpCancel)"; exit 1 ;;
  no-result) exit 0 ;;
  crash) echo "battle   1 s: own 3, enemy 3"; kill -SEGV $$ ;;
  hang) exec sleep 30 ;;
  faulted) echo "result: DEFEAT after 4.0 s (own 0, enemy 1 alive)"; echo "==1==ERROR: LeakSanitizer: detected memory leaks"; exit 1 ;;
esac
exit 3
