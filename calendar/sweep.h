// The start-up expiry sweep: today's date asked and confirmed, expired items removed and reported.
#pragma once

#include "console/pantry.h"

// Asks for today's date until two answers agree, keeps it in p.TodaysDate, and
// removes the records whose expiration days have passed, writing each removal
// to the screen and to the dated ".rem" report, and a copy of it to p.removed.
// An answer longer than 8 characters or holding a '/' is refused and both are
// asked again. The first record is always examined; the last of a list of two
// or more is examined unless it is named "zzzzzz".
void remove_expired(Pantry& p);
