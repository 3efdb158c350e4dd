// The program that makes the test programs' precompiled header (Clang
// builds): compiled as they are, it runs no test itself.
