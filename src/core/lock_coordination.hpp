#pragma once
// The idle locks and the explicit lock, with their window and event effects.

namespace vesk::core {

class App;

// Runs both idle predicates and acts on them; returns whether the app is locked. False, with no
// effect, before the state is managed. Takes the security mutex, then the vault mutex, never both.
bool check_auto_lock(App& app);

// Locks the app (when the app lock is on) and always the lockbox; hides the quick window, and the
// sticky windows when the app locked; tells every window.
void lock_app(App& app);

}  // namespace vesk::core
