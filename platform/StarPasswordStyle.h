#pragma once
// Password edits of the whole application show "*" for each character.
namespace plat {

// Puts a proxy of the current application style in place whose password character is "*".
// Calling it again changes nothing.
void installStarPasswordStyle();

}  // namespace plat
