#!/bin/sh
# make demo: turns examples/demo into a complete run directory (its GREET.CFG
# and COLORS.CFG, and a fresh DATA/ALLUSERS.DAT whose first calls are counted
# back from today), runs greet there and prints the display file it wrote,
# first as it stands, then as a caller's terminal shows it (greet-view), and
# writes its picture beside it, NEWUSERS.PNG.
# Builds nothing: the build directory must hold greet, greet-view and make_users.
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILDDIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
demo=$(cd "$(dirname "$0")/../examples/demo" && pwd)

mkdir -p "$demo/DATA"
# caller|city|state|alternate origin|handle|days since the first call.
# Record 0 is the sysop's own, which greet never lists.
"$build/make_users" "$demo/DATA/ALLUSERS.DAT" <<'USERS'
Harbour Sysop|Port Ellis|Me|Harbour Office|Sysop|2900
Martha Quill|Port Ellis|Me|Dockside|Inkwell|2410
Arlo Fenwick|Birch Hollow|Vt|Hollow Road|Fennec|1822
Dana Okafor|Cedar Falls|Ia|Falls Ward|Datapunk|1390
Rosa Lindqvist|Marrow Bay|Me|North Shore|Rosebud|988
Theo Brandt|Stillwater|Mn|Old Mill|Tinker|742
Imani Castell|Grey Harbor|Wa|Pier 9|Castellan|530
Wes Harlow|Lone Pine|Ca|Pine Flats|Wanderer|401
June Albright|Port Ellis|Me|Lighthouse Hill|Junebug|365
Felix Marchetti|Tidewater|Va|Canal Row|Phreak|240
Nadia Petrov|Elm Crossing|Oh|Crossing Green|Nightowl|181
Oscar Whitby|Foxfield|Ky|Foxfield Downs|Ozzie|120
Priya Raman|Silver Lake|Wi|Lakeside|Pixel|90
Hank Doyle|Copper Ridge|Co|Ridge Top|Hammer|61
Lena Sorensen|Marrow Bay|Me|South Shore|Lumen|45
Caleb Moss|Greenvale|Nc|Vale End|Mossy|30
Ruth Okonkwo|Ashford|Ct|Ashford Mills|Ruthless|21
Victor Hale|Stony Brook|Ny|Brook Lane|Vortex|14
Greta Holm|Port Ellis|Me|Fish Market|Gadget|9
Simon Achebe|Kingsbury|Pa|Kings Row|Cipher|8
Maya Ferreira|Bluewater|Fl|Coral Street|Mayday|7
Eli Novak|Birch Hollow|Vt|Sugar Shack|Byte|6
Tessa Grant|Harrow|Nd|Prairie Edge|Tempest|5
Ben Ishikawa|Cedar Falls|Ia|Mill Race|Bento|3
Clara Duval|Lafourche|La|Bayou Road|Clarity|2
Omar Haddad|Dunmore|Pa|Coal Street|Nomad|1
Zoe Kincaid|Marrow Bay|Me|Harbour Front|Zed|0
Pavel Ruzicka|Tidewater|Va|Locks|Lockpick|0
USERS

cd "$demo"
status=0
"$build/greet" || status=$?
if [ -t 0 ] && [ -t 1 ]; then
  # On a terminal the status window stays on the screen: give the reader a
  # look at it before the display file scrolls it away.
  printf 'greet left its status window above. Press Enter to see the display file it wrote. '
  read -r _ || true
fi
echo
echo "greet ended with exit code $status. The display file it wrote, NEWUSERS.BBS"
echo "(code page 437 shown as UTF-8, CR LF line ends shown as line breaks):"
echo
if ! iconv -f CP437 -t UTF-8 NEWUSERS.BBS 2>/dev/null | tr -d '\r'; then
  tr -d '\r' < NEWUSERS.BBS
fi
if [ -f NEWUSERS.BBS ]; then
  echo
  echo "The same file as a caller's ANSI terminal shows it (greet-view NEWUSERS.BBS):"
  echo
  "$build/greet-view" NEWUSERS.BBS || true
  echo
  rm -f NEWUSERS.PNG
  if why=$("$build/greet-view" --png -o NEWUSERS.PNG NEWUSERS.BBS 2>&1); then
    echo "Its picture: $demo/NEWUSERS.PNG (greet-view --png)."
  else
    echo "No picture written (${why#greet-view: })."
  fi
fi
exit "$status"
