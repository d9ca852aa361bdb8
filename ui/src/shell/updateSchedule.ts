// Update prompts aren't built yet: the schedule starts nothing.
export function startUpdateSchedule(): void {}
