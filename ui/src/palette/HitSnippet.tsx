// A hit's excerpt with its matched words highlighted; nothing else in it is read as markup.
// Props: snippet.
import { snippetParts } from "./hits";

export function HitSnippet({ snippet }: { snippet: string }) {
  return (
    <span className="p-snippet">
      {snippetParts(snippet).map((part, i) => (part.marked ? <mark key={i}>{part.text}</mark> : <span key={i}>{part.text}</span>))}
    </span>
  );
}
