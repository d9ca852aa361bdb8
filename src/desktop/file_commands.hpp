#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::desktop {

// Binds `read_text_file`, `write_text_file`, `image_data_url` and `wallpaper_import`.
void register_file_commands(core::CommandTable& table);

}  // namespace vesk::desktop
