// The utilities put back to a program's start, and the platform below them.
#pragma once

// The calendar (the strings keep no state), then ResetPlatform.
void ResetUtil();
