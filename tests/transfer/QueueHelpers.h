#pragma once
// Queues of one-letter rows, so an expected order reads as a word ("acbd").
#include <string>
#include <vector>

#include "transfer/Queue.h"

namespace quillon::test {

inline TTransferQueue LetterQueue(const std::string& letters, const std::vector<size_t>& selected) {
    TTransferQueue queue;
    for (char letter : letters) {
        std::string name(1, letter);
        queue.Add({qkFileDownload, "/pub/" + name, "1", "/home/u/" + name});
    }
    queue.SelectOnly(selected);
    return queue;
}

inline std::string Letters(const TTransferQueue& queue) {
    std::string letters;
    for (const auto& entry : queue.Entries()) letters += entry.Source.back();
    return letters;
}

}  // namespace quillon::test
