// addrmap <source_file_name> <alias_file_name>
//
// Compiles a text list of "alias == target" lines into the sorted binary
// alias file of the Corvane mail server (format in alias.h). The alias file
// is made beside its final name and put in place only when complete
// (alias_files.h); run files of the sort go to TMP, else TEMP, else the
// current folder, which other runs may share.
//
// Exit status (alias.h): 0 done; 1 fewer than two arguments (the usage is
// printed); 2 the source cannot be opened (or is a folder), or the alias file
// cannot be made (a folder or device, the source itself, or its folder is
// not writable); 3 writing, sorting or putting the alias file in place
// failed, after a message with the reason: an alias file already there is
// left as it was and nothing half-written is left behind.
#include <cstdio>

#include "core/alias.h"

int main(int argc, char** argv) { return addrmap::Run(argc, argv, stdout); }
