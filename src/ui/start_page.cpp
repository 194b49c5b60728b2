/*
 * Answers a request to leave immediately through the callback, if one was given.
 */
#include "ui/start_page.h"

void StartPage::OnUIDisabling(PageCallback isFinished) {
  if (isFinished) isFinished(true);
}
