#include "store/welcome.hpp"

namespace vesk::store {

// 998 bytes of Markdown, ending in a line feed.
const char* const kWelcomeBody = R"md(Vesk keeps the things you reach for every day in one place.

## What lives here

- **Projects** point at a folder on disk. Start Claude, VS Code, a terminal or Explorer in that folder, and see every Claude Code session held there.
- **Notes** are Markdown. Link any item by putting its title between double square brackets, like [[Welcome to Vesk]].
- **Lockbox** keeps passwords and two-factor codes encrypted with a master password that never leaves your desk.
- **Subscriptions** track what you pay for and when it renews.
- **Folders** are quick shortcuts to places on disk you open often.
- **Claude** shows the global memory file `CLAUDE.md`, your skills, commands and agents.

## Handy keys

- **Ctrl K** finds anything or runs an action.
- **Ctrl N** makes a new note.
- **Ctrl Alt M** brings Vesk forward from anywhere — the global shortcut.

- [ ] Import projects from your Claude history (Projects, then Import)
- [ ] Set a master password for the lockbox
- [ ] Add your subscriptions
)md";

}  // namespace vesk::store
