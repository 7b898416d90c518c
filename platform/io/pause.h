// The console's pause.
#pragma once

// Shows what was written, then waits some milliseconds; a break or a
// termination signal cuts it short and is acted on at once.
void Pause(int milliseconds);
