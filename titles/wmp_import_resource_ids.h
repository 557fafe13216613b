#pragma once
// String resources of the player import (titles/wmp_import_strings.rc).
// Genres of titles that carry none of their own.
#define IDS_GENRE_SPOKEN_WORD 134
#define IDS_GENRE_AUDIO_BOOK 135
