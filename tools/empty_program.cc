// empty_program: a C++ program that does nothing, built with greet's
// compiler, flags and build type and linked as greet is (the C++ library
// loaded dynamically), for make bench to measure greet's start-up against.
int main() { return 0; }
