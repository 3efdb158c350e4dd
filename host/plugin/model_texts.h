// What a model file can hold: the one rule every writer of the model asks
// before it keeps a text or a value, so that a value taken is one every save
// can write and every open read back.
//
// A model file keeps its names (an item's name, a part number, a feature's
// or an entity's name, a system id, an attribute's name) as texts that end
// at a NUL character, and no text of it holds half of a UTF-16 pair (a
// character code from #xD800 to #xDFFF, which is no character of its own).
// An attribute's value may hold a NUL in its texts (the file writes the
// stretches between them), never half a pair; it holds real numbers,
// strings, characters, symbols with a package, lists and structures.
#pragma once

#include <string>
#include <string_view>

#include "host/plugin/laobj.h"

namespace host {

// Why a model file cannot hold the text (UTF-8, as lisp::to_utf8 gives it) as
// a name, as a clause for a person ("it holds a NUL character, at which a
// model file ends a name: ..."); empty when it can. Typed text is held to
// this rule too.
std::string model_name_problem(std::string_view utf8);

// The same for a text inside an attribute's value (a NUL is held there).
std::string model_text_problem(std::string_view utf8);

// Why a model file cannot hold the value as an attribute's value, in words
// ("a hash table cannot be saved in a model file, ..."); empty when it can.
std::string model_value_problem(LAOBJ* value);

// A text as a person reads it in a message, in quotes: a NUL, a tab, a line
// break or another control character by its name ("<NUL>", "<tab>"), half
// of a UTF-16 pair by its code ("<half of a pair D800>"); a long text is cut
// short with "...".
std::string text_as_read(std::string_view utf8);

}  // namespace host
