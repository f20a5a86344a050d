// The program's shared state, start-up and exit are built here.
