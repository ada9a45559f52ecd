// Compiles the shared precompiled header of its target once.
