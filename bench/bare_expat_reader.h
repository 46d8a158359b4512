#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XML_ParserStruct;

namespace bench {

// The least a conforming reader of the inbound stream does: one expat push
// parser inside a synthetic root, so any number of top-level elements parse,
// building a tree of plain strings per top-level element and dropping it
// once complete. The ceiling the library's own pipeline is measured against.
class BareExpatReader {
public:
    BareExpatReader();
    ~BareExpatReader();

    BareExpatReader(const BareExpatReader &) = delete;
    BareExpatReader &operator=(const BareExpatReader &) = delete;

    // Throws std::runtime_error on malformed input.
    void feed(std::string_view piece);

    // Top-level elements completed so far.
    std::size_t completed() const noexcept { return completed_; }

private:
    struct Node {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
        std::vector<std::unique_ptr<Node>> children;
        std::string text;
    };

    struct ParserDeleter {
        void operator()(XML_ParserStruct *parser) const noexcept;
    };

    static void onStart(void *self, const char *name, const char **attributes);
    static void onEnd(void *self, const char *name);
    static void onText(void *self, const char *data, int length);

    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
    std::unique_ptr<Node> topLevel_;
    std::vector<Node *> open_;
    int depth_ = 0; // the synthetic root included
    std::size_t completed_ = 0;
};

} // namespace bench
