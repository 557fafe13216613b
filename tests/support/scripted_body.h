#pragma once
// The two ends of a body transfer in memory: a server whose bytes and
// failure are scripted, and a file held as a string. For the tests and the
// fuzzer of the answer rules; no Windows header, so both builds use it.
#include "download/http_answer.h"

#include <string>

struct CScriptedBody : IBodySource {
    std::string bytes;      // what the server sends, in order
    size_t at = 0;
    bool failAtEnd = false; // the connection fails after the bytes instead of ending
    bool Read(char* buffer, uint32_t capacity, uint32_t& read) override
    {
        size_t left = bytes.size() - at;
        if (left == 0 && failAtEnd)
            return false;
        read = static_cast<uint32_t>(left < capacity ? left : capacity);
        bytes.copy(buffer, read, at);
        at += read;
        return true;
    }
};

struct CStringFile : IBodySink {
    std::string bytes;
    bool Write(const char* data, uint32_t size) override
    {
        bytes.append(data, size);
        return true;
    }
    bool Restart() override
    {
        bytes.clear();
        return true;
    }
};
