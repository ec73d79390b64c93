// The floor pantrovo-data export is measured against: a program that reads
// the data file FILE in pieces of 64 KiB, decodes each record and writes its
// CSV row to standard output as export writes it, in file order, with no
// check of the order and nothing held. Exit status 0 when it wrote every row.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

#include "store/record.h"
#include "store/record_csv.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (argc != 2) return 2;
    int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    CsvWriter csv(std::cout, CsvFormat());
    csv.header();
    std::vector<unsigned char> buf(kRecordSize + 65536);
    groceryItem item = {};
    std::size_t have = 0;
    for (;;) {
        ssize_t got = ::read(fd, buf.data() + have, 65536);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
        std::size_t at = 0;
        for (; have - at >= kRecordSize; at += kRecordSize) {
            decode_record(buf.data() + at, item);
            csv.row(item);
        }
        std::memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
    }
    ::close(fd);
    csv.flush();
    std::cout.flush();
    return std::cout ? 0 : 1;
}
