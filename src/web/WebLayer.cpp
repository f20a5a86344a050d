// The marketplace web client is built here.
