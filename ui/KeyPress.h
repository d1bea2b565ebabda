// An edit's OnKeyPress run for one typed key, the same on every backend.
#pragma once

#include "Edit.h"

// Runs the edit's OnKeyPress for the key, which the handler may change. False
// when the edit does nothing more with it: the handler raised an error (shown
// to the user already) or set the key to 0.
bool OfferKeyPress(TEdit& edit, char& key);
