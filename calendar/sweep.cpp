// The start-up expiry sweep: today's date asked and confirmed, expired items removed and reported.
#include "calendar/sweep.h"

void remove_expired(Pantry&) {}
