#pragma once
// The first letter of the pinyin reading of a Chinese character, from a table compiled into
// the program that covers U+4E00 to U+9FA5.

// The table's lower-case letter for U+4E00..U+9FA5 (one reading per character); for any other
// code its low 8 bits (ASCII comes back unchanged).
char pinyinInitialOfCharacter(char16_t character);
