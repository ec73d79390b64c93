// The record's coding three ways, each giving the same bytes and fields as
// encode_record and decode_record: field by field (the reference), a 64-bit
// word at a time, and 16 bytes at a time with SSE2 where the build has it.
// encode_record and decode_record are the fastest one the build has; the
// others are here for the tests and the benchmarks to hold them to it.
#pragma once

#include "store/item.h"

// Field by field: strnlen, memcpy and memset for the texts, the numbers byte
// by byte.
void encode_record_plain(const groceryItem& item, unsigned char* out);
void decode_record_plain(const unsigned char* in, groceryItem& item);

// Each text as 64-bit words, its end found in them all at once, on any machine.
void encode_record_portable(const groceryItem& item, unsigned char* out);
void decode_record_portable(const unsigned char* in, groceryItem& item);

#if defined(__SSE2__)
// Each 30-byte text as two overlapping 16-byte vectors, the date as a word.
void encode_record_vector(const groceryItem& item, unsigned char* out);
void decode_record_vector(const unsigned char* in, groceryItem& item);
#endif
