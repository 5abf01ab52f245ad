// qenlzo INPUT OUTPUT: writes INPUT as a "qenlzo" compressed data file.
#include "tools/qenlzo/QenLzo.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// Reads the whole input into memory, compresses it in one call and only then opens the output, so
// a failed read-open or compression leaves an existing output file untouched. Exit status 2 means
// wrong usage, 1 a failure.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: qenlzo INPUT OUTPUT\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input)
    {
        std::perror(argv[1]);
        return 1;
    }
    // Stream buffer iterators take every byte, whitespace included. The extra parentheses keep
    // this from being parsed as a function declaration.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> file = qenlzo::Compress(data);
    // A successful result holds at least the 10 header bytes, even for empty input.
    if (file.empty())
    {
        std::fprintf(stderr, "%s: LZO compression failed\n", argv[1]);
        return 1;
    }
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Flushing here brings out buffered write errors while they can still be reported; a failed
    // open ends up here too.
    if (!output.flush())
    {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
