/*
 * Writes and reads whole files through standard streams, in binary mode so that line ends and
 * other bytes stay unchanged.
 */
#include "test_support.h"

#include <fstream>
#include <sstream>

void WriteRawFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadRawFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
