// The threads Qt draws with: a fixed few, started with the program and kept for its whole run.
#pragma once

// Gives Qt's global thread pool its size for this program and starts all its
// threads, waiting until they run. False if they did not all start in time:
// the pool may then hold a thread that never will, and a fill handed to it
// would never end.
bool StartDrawingThreads();
