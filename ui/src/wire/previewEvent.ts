// How the browser preview, standing in for the native side, delivers an event to the page.

/**
 * The preview's delivery of an event: a window event of this type whose
 * detail is {event, payload}, the payload shaped as the native side sends it.
 */
export const PREVIEW_EVENT = "vesk-preview-event";
