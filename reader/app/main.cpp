#include "reader/app/reader_startup.h"

int main(int argc, char** argv) { return tavro::RunReader(argc, argv); }
