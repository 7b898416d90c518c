// Code page 437 glyphs as UTF-8 and as ASCII stand-ins.
#include "platform/host/cp437.h"

#include <cstring>

// Each glyph's UTF-8 (at most three bytes) padded with NULs to four, so
// that a glyph is copied in one move and the table holds no pointers for
// the loader to relocate.
// clang-format off
static const char Utf8Glyphs[256][4] = {
    " ", "\xE2\x98\xBA", "\xE2\x98\xBB", "\xE2\x99\xA5", "\xE2\x99\xA6", "\xE2\x99\xA3", "\xE2\x99\xA0", "\xE2\x80\xA2",  // 00   ☺ ☻ ♥ ♦ ♣ ♠ •
    "\xE2\x97\x98", "\xE2\x97\x8B", "\xE2\x97\x99", "\xE2\x99\x82", "\xE2\x99\x80", "\xE2\x99\xAA", "\xE2\x99\xAB", "\xE2\x98\xBC",  // 08 ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    "\xE2\x96\xBA", "\xE2\x97\x84", "\xE2\x86\x95", "\xE2\x80\xBC", "\xC2\xB6", "\xC2\xA7", "\xE2\x96\xAC", "\xE2\x86\xA8",  // 10 ► ◄ ↕ ‼ ¶ § ▬ ↨
    "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x92", "\xE2\x86\x90", "\xE2\x88\x9F", "\xE2\x86\x94", "\xE2\x96\xB2", "\xE2\x96\xBC",  // 18 ↑ ↓ → ← ∟ ↔ ▲ ▼
    " ", "!", "\"", "#", "$", "%", "&", "'",  // 20   ! " # $ % & '
    "(", ")", "*", "+", ",", "-", ".", "/",  // 28 ( ) * + , - . /
    "0", "1", "2", "3", "4", "5", "6", "7",  // 30 0 1 2 3 4 5 6 7
    "8", "9", ":", ";", "<", "=", ">", "?",  // 38 8 9 : ; < = > ?
    "@", "A", "B", "C", "D", "E", "F", "G",  // 40 @ A B C D E F G
    "H", "I", "J", "K", "L", "M", "N", "O",  // 48 H I J K L M N O
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 50 P Q R S T U V W
    "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 58 X Y Z [ \ ] ^ _
    "`", "a", "b", "c", "d", "e", "f", "g",  // 60 ` a b c d e f g
    "h", "i", "j", "k", "l", "m", "n", "o",  // 68 h i j k l m n o
    "p", "q", "r", "s", "t", "u", "v", "w",  // 70 p q r s t u v w
    "x", "y", "z", "{", "|", "}", "~", "\xE2\x8C\x82",  // 78 x y z { | } ~ ⌂
    "\xC3\x87", "\xC3\xBC", "\xC3\xA9", "\xC3\xA2", "\xC3\xA4", "\xC3\xA0", "\xC3\xA5", "\xC3\xA7",  // 80 Ç ü é â ä à å ç
    "\xC3\xAA", "\xC3\xAB", "\xC3\xA8", "\xC3\xAF", "\xC3\xAE", "\xC3\xAC", "\xC3\x84", "\xC3\x85",  // 88 ê ë è ï î ì Ä Å
    "\xC3\x89", "\xC3\xA6", "\xC3\x86", "\xC3\xB4", "\xC3\xB6", "\xC3\xB2", "\xC3\xBB", "\xC3\xB9",  // 90 É æ Æ ô ö ò û ù
    "\xC3\xBF", "\xC3\x96", "\xC3\x9C", "\xC2\xA2", "\xC2\xA3", "\xC2\xA5", "\xE2\x82\xA7", "\xC6\x92",  // 98 ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "\xC3\xA1", "\xC3\xAD", "\xC3\xB3", "\xC3\xBA", "\xC3\xB1", "\xC3\x91", "\xC2\xAA", "\xC2\xBA",  // A0 á í ó ú ñ Ñ ª º
    "\xC2\xBF", "\xE2\x8C\x90", "\xC2\xAC", "\xC2\xBD", "\xC2\xBC", "\xC2\xA1", "\xC2\xAB", "\xC2\xBB",  // A8 ¿ ⌐ ¬ ½ ¼ ¡ « »
    "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82", "\xE2\x94\xA4", "\xE2\x95\xA1", "\xE2\x95\xA2", "\xE2\x95\x96",  // B0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    "\xE2\x95\x95", "\xE2\x95\xA3", "\xE2\x95\x91", "\xE2\x95\x97", "\xE2\x95\x9D", "\xE2\x95\x9C", "\xE2\x95\x9B", "\xE2\x94\x90",  // B8 ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "\xE2\x94\x94", "\xE2\x94\xB4", "\xE2\x94\xAC", "\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC", "\xE2\x95\x9E", "\xE2\x95\x9F",  // C0 └ ┴ ┬ ├ ─ ┼ ╞ ╟
    "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6", "\xE2\x95\xA0", "\xE2\x95\x90", "\xE2\x95\xAC", "\xE2\x95\xA7",  // C8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "\xE2\x95\xA8", "\xE2\x95\xA4", "\xE2\x95\xA5", "\xE2\x95\x99", "\xE2\x95\x98", "\xE2\x95\x92", "\xE2\x95\x93", "\xE2\x95\xAB",  // D0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    "\xE2\x95\xAA", "\xE2\x94\x98", "\xE2\x94\x8C", "\xE2\x96\x88", "\xE2\x96\x84", "\xE2\x96\x8C", "\xE2\x96\x90", "\xE2\x96\x80",  // D8 ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "\xCE\xB1", "\xC3\x9F", "\xCE\x93", "\xCF\x80", "\xCE\xA3", "\xCF\x83", "\xC2\xB5", "\xCF\x84",  // E0 α ß Γ π Σ σ µ τ
    "\xCE\xA6", "\xCE\x98", "\xCE\xA9", "\xCE\xB4", "\xE2\x88\x9E", "\xCF\x86", "\xCE\xB5", "\xE2\x88\xA9",  // E8 Φ Θ Ω δ ∞ φ ε ∩
    "\xE2\x89\xA1", "\xC2\xB1", "\xE2\x89\xA5", "\xE2\x89\xA4", "\xE2\x8C\xA0", "\xE2\x8C\xA1", "\xC3\xB7", "\xE2\x89\x88",  // F0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    "\xC2\xB0", "\xE2\x88\x99", "\xC2\xB7", "\xE2\x88\x9A", "\xE2\x81\xBF", "\xC2\xB2", "\xE2\x96\xA0", "\xC2\xA0",  // F8 ° ∙ · √ ⁿ ² ■ .
};
// clang-format on

// One stand-in per byte, 32 to a line.
static const char AsciiStandIns[] =
    " oo******oo*****><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--//!<>###||||++||+++++"
    "+--|-+||++--|-+----++++++++#####"
    "asGpSsutFOOd8fen=+><||/~o..vn2# ";

const char* Cp437ToUtf8(std::uint8_t byte) { return Utf8Glyphs[byte]; }

char* PutUtf8Glyph(char* out, std::uint8_t byte) {
  const char* glyph = Utf8Glyphs[byte];
  std::memcpy(out, glyph, 4);
  auto lead = static_cast<unsigned char>(glyph[0]);
  return out + (lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3);
}

char Cp437ToAscii(std::uint8_t byte) { return AsciiStandIns[byte]; }
