#include "app/ini_document.hpp"

#include "host/text_out.hpp"

#include <cstdint>
#include <cstdio>

namespace app {
namespace {

// A carriage return left inside a line (old Mac ends, a last line without its newline) is a blank.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool comment_start(char c) { return c == '#' || c == ';'; }

std::size_t skip_blanks(std::string_view s, std::size_t at) {
    while (at < s.size() && blank(s[at])) ++at;
    return at;
}

// The end of what stands before a comment that follows a blank, or the line's end.
std::size_t before_comment(std::string_view s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
        if (comment_start(s[i]) && (i == from || blank(s[i - 1]))) return i;
    return s.size();
}

std::size_t trim_back(std::string_view s, std::size_t from, std::size_t to) {
    while (to > from && blank(s[to - 1])) --to;
    return to;
}

void read_line(IniDocument::Line& line, std::string& section, bool first) {
    const std::string_view t = line.text;
    std::size_t at = 0;
    // A byte-order mark some editors put first is no part of the first line's meaning.
    if (first && t.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
    at = skip_blanks(t, at);
    using Kind = IniDocument::Line::Kind;
    if (at == t.size()) {
        line.kind = Kind::blank;
    } else if (comment_start(t[at])) {
        line.kind = Kind::comment;
    } else if (t[at] == '[') {
        const std::size_t close = t.find(']', at + 1);
        const std::size_t rest = close == std::string_view::npos ? t.size() : skip_blanks(t, close + 1);
        if (close == std::string_view::npos || (rest < t.size() && !comment_start(t[rest]))) {
            line.kind = Kind::damaged;  // and the lines after it stay in the section before
        } else {
            const std::size_t a = skip_blanks(t, at + 1);
            section = std::string(t.substr(a, trim_back(t, a, close) - a));
            line.kind = Kind::section;
        }
    } else {
        const std::size_t sep = t.find_first_of("=:", at);
        const std::size_t key_end = sep == std::string_view::npos ? at : trim_back(t, at, sep);
        if (sep == std::string_view::npos || key_end == at) {
            line.kind = Kind::damaged;
        } else {
            line.kind = Kind::entry;
            line.key = std::string(t.substr(at, key_end - at));
            const std::size_t v = skip_blanks(t, sep + 1);
            const std::size_t end = trim_back(t, v, before_comment(t, v));
            line.value_at = v;
            line.value_size = end - v;
        }
    }
    line.section = section;
}

}  // namespace

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    std::string section;
    std::size_t at = 0;
    bool newline_seen = false;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        Line line;
        std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
        if (nl != std::string_view::npos) {
            const bool crlf = stop > at && text[stop - 1] == '\r';
            if (crlf) --stop;
            line.end = crlf ? "\r\n" : "\n";
            if (!newline_seen) doc.newline_ = line.end;
            newline_seen = true;
        }
        line.text = std::string(text.substr(at, stop - at));
        line.number = static_cast<int>(doc.lines_.size()) + 1;
        read_line(line, section, doc.lines_.empty());
        doc.lines_.push_back(std::move(line));
        at = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    return doc;
}

std::string IniDocument::text() const {
    std::string out;
    for (const Line& l : lines_) out += l.text + l.end;
    return out;
}

void IniDocument::set_value(std::size_t i, std::string_view value) {
    if (i >= lines_.size() || lines_[i].kind != Line::Kind::entry) return;
    Line& l = lines_[i];
    std::string put(value);
    // "name=" stays readable as "name= value"; a comment straight after keeps its blank before it.
    if (l.value_size == 0 && !put.empty()) {
        if (l.value_at > 0 && !blank(l.text[l.value_at - 1])) put.insert(put.begin(), ' ');
        if (l.value_at < l.text.size() && comment_start(l.text[l.value_at])) put += ' ';
    }
    // An emptied value at the end of its line leaves no blank behind it.
    if (put.empty() && l.value_at + l.value_size == l.text.size()) {
        const std::size_t from = trim_back(l.text, 0, l.value_at);
        if (from > 0 && (l.text[from - 1] == '=' || l.text[from - 1] == ':')) {
            l.text.resize(from);
            l.value_at = from;
            l.value_size = 0;
            return;
        }
    }
    l.text.replace(l.value_at, l.value_size, put);
    // Where the value now lies, without the blanks added around it.
    const std::size_t lead = put.find_first_not_of(' ');
    l.value_at += lead == std::string::npos ? put.size() : lead;
    l.value_size = value.size();
}

std::size_t IniDocument::append(std::string_view section, std::string_view key, std::string_view value) {
    Line entry;
    entry.kind = Line::Kind::entry;
    entry.section = std::string(section);
    entry.key = std::string(key);
    entry.text = entry.key + " = " + std::string(value);
    entry.value_at = entry.key.size() + 3;
    entry.value_size = value.size();
    entry.end = newline_;

    // After the last entry (or damaged line) of the section's last heading: comments and blank
    // lines that come after them usually belong to what follows.
    std::size_t place = lines_.size();
    bool found = false;
    for (std::size_t i = lines_.size(); i-- > 0;) {
        const Line& l = lines_[i];
        if (l.section != section) continue;
        if (l.kind == Line::Kind::entry || l.kind == Line::Kind::damaged || l.kind == Line::Kind::section) {
            place = i + 1;
            found = true;
            break;
        }
    }
    // A section with no heading (the lines before the first one) can only be the file's start.
    if (!found && section.empty()) {
        place = 0;
        found = true;
    }
    if (!lines_.empty() && place == lines_.size() && lines_.back().end.empty()) lines_.back().end = newline_;
    if (found) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(place), std::move(entry));
        return place;
    }
    if (!lines_.empty() && lines_.back().kind != Line::Kind::blank) {
        Line gap;
        gap.end = newline_;
        gap.section = lines_.back().section;
        lines_.push_back(std::move(gap));
    }
    Line heading;
    heading.kind = Line::Kind::section;
    heading.section = std::string(section);
    heading.text = "[" + heading.section + "]";
    heading.end = newline_;
    lines_.push_back(std::move(heading));
    lines_.push_back(std::move(entry));
    return lines_.size() - 1;
}

std::string printable(std::string_view bytes) { return host::printable(bytes); }

}  // namespace app
