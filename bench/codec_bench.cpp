// The record's coding, per record: field by field, a word at a time and, where
// the build has SSE2, a vector at a time, over 10^5 records in memory decoded
// into a block of items and encoded back into the bytes of a file; beside the
// floor of copying each record's 179 bytes whole. The records are random
// bytes with texts of every length ("random"), or those of the benchmarks'
// data file in random order, words of 4 to 14 letters ("file").
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "per_record.h"
#include "store/record.h"
#include "store/record_codec.h"

namespace {

constexpr std::size_t kRecords = 100000;

// The records as a save leaves them: each text random bytes of a random
// length, then zeros; the numbers random bytes.
const std::vector<unsigned char>& random_records() {
    static const std::vector<unsigned char> bytes = [] {
        const std::size_t texts[][2] = {{kOffName, kTextSize},     {kOffStore, kTextSize},
                                        {kOffDate, kDateSize},     {kOffCity, kTextSize},
                                        {kOffComments, kTextSize}, {kOffBrand, kTextSize}};
        std::mt19937_64 rng(179);
        std::vector<unsigned char> bytes(kRecords * kRecordSize);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(rng());
        groceryItem item = {};
        for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
            for (const auto& text : texts) bytes[at + text[0] + rng() % text[1]] = 0;
            decode_record_plain(&bytes[at], item);
            encode_record_plain(item, &bytes[at]);
        }
        return bytes;
    }();
    return bytes;
}

const std::vector<unsigned char>& file_records() {
    static const std::vector<unsigned char> bytes = [] {
        std::ifstream in(data_file(Shape::kRandomOrder, kRecords), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

const std::vector<unsigned char>& records(bool random) {
    return random ? random_records() : file_records();
}

using Decode = void (*)(const unsigned char*, groceryItem&);
using Encode = void (*)(const groceryItem&, unsigned char*);

// The floor: a record's bytes copied whole into the item, or back.
void decode_copy(const unsigned char* in, groceryItem& item) {
    std::memcpy(&item, in, kRecordSize);
}
void encode_copy(const groceryItem& item, unsigned char* out) {
    std::memcpy(out, &item, kRecordSize);
}

void decode_all(benchmark::State& state, bool random, Decode decode) {
    const std::vector<unsigned char>& bytes = records(random);
    if (bytes.size() != kRecords * kRecordSize) return state.SkipWithError("no records");
    std::vector<groceryItem> items(kRecords);
    for (auto _ : state) {
        for (std::size_t k = 0; k < kRecords; k++) decode(&bytes[k * kRecordSize], items[k]);
        benchmark::ClobberMemory();
    }
    report_per_record(state, kRecords);
}

void encode_all(benchmark::State& state, bool random, Encode encode) {
    const std::vector<unsigned char>& file = records(random);
    if (file.size() != kRecords * kRecordSize) return state.SkipWithError("no records");
    std::vector<groceryItem> items(kRecords);
    for (std::size_t k = 0; k < kRecords; k++) decode_record(&file[k * kRecordSize], items[k]);
    std::vector<unsigned char> bytes(kRecords * kRecordSize);
    for (auto _ : state) {
        for (std::size_t k = 0; k < kRecords; k++) encode(items[k], &bytes[k * kRecordSize]);
        benchmark::ClobberMemory();
    }
    if (encode != encode_copy && bytes != file)
        state.SkipWithError("the encoded records differ from the file's");
    report_per_record(state, kRecords);
}

int register_all() {
    const struct {
        const char* name;
        Decode decode;
        Encode encode;
    } paths[] = {
        {"plain", decode_record_plain, encode_record_plain},
        {"portable", decode_record_portable, encode_record_portable},
#if defined(__SSE2__)
        {"vector", decode_record_vector, encode_record_vector},
#endif
        {"copy", decode_copy, encode_copy},
    };
    for (bool random : {true, false}) {
        for (const auto& path : paths) {
            std::string shape = std::string(random ? "random/" : "file/") + path.name;
            benchmark::RegisterBenchmark(("codec_decode/" + shape).c_str(), decode_all, random,
                                         path.decode)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("codec_encode/" + shape).c_str(), encode_all, random,
                                         path.encode)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

const int registered = register_all();

}  // namespace
