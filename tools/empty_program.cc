// empty_program: a C++ program that does nothing, built with greet's
// compiler, flags and build type and linked as a C++ program usually is (the
// C++ library loaded dynamically, as greet loaded it before it took in the
// parts it uses), for make bench to measure greet's start-up against.
int main() { return 0; }
