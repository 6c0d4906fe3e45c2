// Bytes packed into text that survives a line of a recording and a web address: deflated (our
// own deflate) and written in base64url without padding ('A'-'Z', 'a'-'z', '0'-'9', '-', '_').
// A recording's starting table is held so, and a whole recording in a link's fragment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

std::string base64url_encode(std::string_view bytes);
// Nothing for any character outside the alphabet, padding, or a length no encoding gives.
std::optional<std::string> base64url_decode(std::string_view text);

// Deflated, then base64url.
std::string pack(std::string_view bytes);
// The bytes back; nothing for text that is not a whole packed stream of at most max_bytes.
std::optional<std::string> unpack(std::string_view text, std::size_t max_bytes);

// A recording's text as the fragment of a link to the page (what follows "#rec="), and back: the
// reader's own size limit holds for what a link may unpack to.
std::string recording_to_fragment(std::string_view recording);
std::optional<std::string> recording_from_fragment(std::string_view fragment);

}  // namespace host
