// The source that the test programs' precompiled header is made with: it
// has none of their own definitions, so that every one of them can take it.
// Compiled as their code is (position-independent, for a library of
// objects); nothing links it.
int PrecompiledHeadersMadeHere() { return 0; }
