// Stands in for a part of the page that isn't built yet, and says so.

export function Placeholder({ what }: { what: string }) {
  return (
    <div className="placeholder" data-placeholder={what}>
      {what} isn't built yet.
    </div>
  );
}
