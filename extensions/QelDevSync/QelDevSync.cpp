// The stand-in synchronisation provider has no entry points: the program never calls into it.
// Its file (with its version record) is all that the program looks for.
