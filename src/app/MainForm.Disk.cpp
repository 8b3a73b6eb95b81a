// Files changed on disk by other programs: each time the application becomes active (and after
// each tab change) the documents' remembered file times are compared with their files; changed
// files are offered for reloading, deleted ones for closing. Also the reload of the current
// document on request and the charset declarations of HTML and XML text, which opening uses.
#include "app/MainForm.h"

void TMainForm::DetachActivationCheck() { FActivationCheckAttached = false; }

void TMainForm::AttachActivationCheck() { FActivationCheckAttached = true; }
