// A plug-in library that lacks most of the designer's routines.
extern "C" void InitialiserDLL() {}
