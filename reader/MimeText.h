// What a reader shows of an article's bytes: MIME bodies decoded and RFC 2047 header words
// unfolded into UTF-8. The stored article keeps the server's bytes; this is display only.
#pragma once

#include <string>
#include <string_view>

// The body of a stored article as a reader shows it, in UTF-8: a text/plain body (or the first
// text/plain part of a multipart message) in quoted-printable or base64 decoded and converted
// from its declared charset; with no charset, valid UTF-8 as it is, anything else as
// windows-1252; bidirectional controls written out and control characters other than tab and
// line feed left out (reader/HiddenControls.h). `headerText` is the article's header lines,
// `bodyText` its body, as stored.
std::string BodyForDisplay(std::string_view headerText, std::string_view bodyText);
// The same, letting go of `bodyText` as soon as it has been read, so that a large body is not
// held once more while it is decoded.
std::string BodyForDisplayFrom(std::string_view headerText, std::string&& bodyText);

// A header value (Subject, From) with RFC 2047 encoded words decoded, in UTF-8; a value
// without them as BodyForDisplay treats an undeclared charset.
std::string DecodeHeaderText(std::string_view value);

// DecodeHeaderText where it can change anything: a value of printable ASCII without "=?" (most
// rows of a group) is returned as it is, without a copy; any other value is decoded into
// `decoded` and a view of it returned.
std::string_view HeaderTextForDisplay(std::string_view value, std::string* decoded);
