// The program that the test programs' precompiled header is made with: it
// has none of their own definitions, so that every one of them can take it.
int main() { return 0; }
