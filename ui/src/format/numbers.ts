// Amounts, sizes and counts.

export function money(amount: number, currency?: string, whole = false): string {
  const code = currency || "USD";
  const digits = whole || Number.isInteger(amount) ? 0 : 2;
  try {
    return new Intl.NumberFormat(undefined, {
      style: "currency",
      currency: code,
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
    }).format(amount);
  } catch {
    return `${code} ${amount.toFixed(2)}`;
  }
}

const EURO_REGIONS = new Set([
  "DE", "FR", "ES", "IT", "NL", "BE", "AT", "IE", "PT", "FI", "GR", "SK", "SI", "LT", "LV",
  "EE", "LU", "MT", "CY", "HR",
]);

const REGION_CURRENCY: Record<string, string> = {
  IN: "INR", US: "USD", GB: "GBP", CA: "CAD", AU: "AUD", NZ: "NZD", JP: "JPY", CN: "CNY",
  SG: "SGD", AE: "AED", CH: "CHF", SE: "SEK", NO: "NOK", DK: "DKK", BR: "BRL", MX: "MXN",
  ZA: "ZAR", KR: "KRW", HK: "HKD", PL: "PLN", TR: "TRY", ID: "IDR", PH: "PHP", TH: "THB",
};

export function currencyOfLanguage(language: string): string {
  try {
    const region = new Intl.Locale(language).maximize().region ?? "";
    if (EURO_REGIONS.has(region)) return "EUR";
    return REGION_CURRENCY[region] ?? "USD";
  } catch {
    return "USD";
  }
}

export function localCurrency(): string {
  return currencyOfLanguage(typeof navigator === "undefined" ? "" : navigator.language);
}

export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) {
    const kb = bytes / 1024;
    return `${kb < 10 ? kb.toFixed(1) : Math.round(kb)} KB`;
  }
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

export function plural(count: number, word: string, many = `${word}s`): string {
  return `${count} ${count === 1 ? word : many}`;
}

/** 32-bit FNV-1a over UTF-16 code units: a stable pick of colours, tilts and the like. */
export function hashText(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}
